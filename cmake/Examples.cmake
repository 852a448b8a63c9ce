# The sample models. Each examples/<name>.tnf is imported by the ravo binary
# itself, run headless with a key script (Import, Neutral, the file, then
# File, Save, Enter, Quit), and the model it saves becomes
# examples/<name>.dbs in the build tree.
#
# Included from the top CMakeLists.txt it defines the build step; run with
# "cmake -P" it is that step.

if(CMAKE_SCRIPT_MODE_FILE)
  # cmake -DRAVO=<binary> -DSOURCE=<tnf file> -DOUTPUT=<dbs file> -P Examples.cmake
  get_filename_component(name ${SOURCE} NAME_WE)
  get_filename_component(work ${OUTPUT} DIRECTORY)
  set(work ${work}/${name}.run)
  file(REMOVE_RECURSE ${work})
  file(MAKE_DIRECTORY ${work})
  # Alone in its folder, the file is the picker's first and only entry.
  file(COPY ${SOURCE} DESTINATION ${work})
  # I N Enter: import the neutral file; F S Enter: save under its name; Q.
  file(WRITE ${work}/keys "73\n78\n13\n70\n83\n13\n81\n")
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env RAVO_DISPLAY=headless
            "RAVO_TIME=2026-01-05 08:00:00.00" ${RAVO}
    WORKING_DIRECTORY ${work}
    INPUT_FILE ${work}/keys
    OUTPUT_VARIABLE out
    ERROR_VARIABLE err
    RESULT_VARIABLE status
    TIMEOUT 60)
  # Every box of a headless run is echoed to standard error; a sample that
  # draws any complaint is a faulty sample.
  if(NOT status EQUAL 0 OR NOT EXISTS ${work}/${name}.dbs OR err MATCHES "ravo: ")
    message(FATAL_ERROR "importing ${SOURCE} failed (status ${status}):\n${err}")
  endif()
  file(RENAME ${work}/${name}.dbs ${OUTPUT})
  file(REMOVE_RECURSE ${work})
  return()
endif()

set(RAVO_EXAMPLE_SOURCES ${CMAKE_SOURCE_DIR}/examples/pump.tnf)
set(RAVO_EXAMPLE_MODELS)
foreach(source ${RAVO_EXAMPLE_SOURCES})
  get_filename_component(name ${source} NAME_WE)
  set(model ${CMAKE_BINARY_DIR}/examples/${name}.dbs)
  add_custom_command(OUTPUT ${model}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/examples
    COMMAND ${CMAKE_COMMAND} -DRAVO=$<TARGET_FILE:ravo> -DSOURCE=${source} -DOUTPUT=${model}
            -P ${CMAKE_CURRENT_LIST_FILE}
    DEPENDS ravo ravo_data ${source} ${CMAKE_CURRENT_LIST_FILE}
    COMMENT "Importing sample model ${name}.tnf")
  list(APPEND RAVO_EXAMPLE_MODELS ${model})
endforeach()
add_custom_target(ravo_examples ALL DEPENDS ${RAVO_EXAMPLE_MODELS})
