# Build-time generators of the product's data files. Each generator is a small
# program of its own; its output lands next to the ravo binary, where the
# product file lookup finds it.
set(RAVO_OUT_DIR ${CMAKE_BINARY_DIR})
set(RAVO_DATA_OUTPUTS)

function(ravo_generator name)
  add_executable(${name} ${CMAKE_SOURCE_DIR}/gen/${name}.cpp)
endfunction()

# ravo_generate(<generator> <output> <input>...): run the generator with the
# output path first and the inputs after it.
function(ravo_generate generator output)
  set(inputs ${ARGN})
  add_custom_command(OUTPUT ${RAVO_OUT_DIR}/${output}
    COMMAND ${generator} ${RAVO_OUT_DIR}/${output} ${inputs}
    DEPENDS ${generator} ${inputs}
    COMMENT "Generating ${output}")
  set(RAVO_DATA_OUTPUTS ${RAVO_DATA_OUTPUTS} ${RAVO_OUT_DIR}/${output} PARENT_SCOPE)
endfunction()

ravo_generator(genmsg)
# Every module keeps the texts of its messages in a file of its own.
file(GLOB RAVO_MESSAGE_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/data/msg/*.txt)
ravo_generate(genmsg ravo.msg ${RAVO_MESSAGE_SOURCES})

ravo_generator(genlib)
ravo_generate(genlib flexaris.lib
  ${CMAKE_SOURCE_DIR}/data/pipe_dimensions.tsv ${CMAKE_SOURCE_DIR}/data/materials.tsv)

ravo_generator(genhelp)
# The help viewer's text file and topic index, both from one help source.
add_custom_command(OUTPUT ${RAVO_OUT_DIR}/flexaris.hlp ${RAVO_OUT_DIR}/flexaris.ndx
  COMMAND genhelp ${RAVO_OUT_DIR}/flexaris.hlp ${RAVO_OUT_DIR}/flexaris.ndx
    ${CMAKE_SOURCE_DIR}/data/help/flexaris.txt
  DEPENDS genhelp ${CMAKE_SOURCE_DIR}/data/help/flexaris.txt
  COMMENT "Generating flexaris.hlp and flexaris.ndx")
list(APPEND RAVO_DATA_OUTPUTS ${RAVO_OUT_DIR}/flexaris.hlp ${RAVO_OUT_DIR}/flexaris.ndx)

# The block library that the CAD script's inserts name, drawn from the
# program's own symbol table (hence linked with the floor of the CAD script,
# which brings the symbols' floor along).
ravo_generator(genblocks)
target_link_libraries(genblocks PRIVATE ravo_interchange)
ravo_generate(genblocks cadblock.dxf)

# The screen fonts SYSTEMnn.FNT: the kit's glyphs fitted to character cells
# (width, height) of the common screen sizes; 48 serves the 1280-pixel screens.
ravo_generator(genfont)
target_sources(genfont PRIVATE ${CMAKE_SOURCE_DIR}/src/platform/kit_font.cpp)
target_include_directories(genfont PRIVATE ${CMAKE_SOURCE_DIR}/src)
foreach(font "8;8;8" "14;8;14" "16;8;16" "19;8;19" "48;16;30")
  list(GET font 0 number)
  list(GET font 1 width)
  list(GET font 2 height)
  add_custom_command(OUTPUT ${RAVO_OUT_DIR}/SYSTEM${number}.FNT
    COMMAND genfont ${RAVO_OUT_DIR}/SYSTEM${number}.FNT ${width} ${height}
    DEPENDS genfont
    COMMENT "Generating SYSTEM${number}.FNT")
  list(APPEND RAVO_DATA_OUTPUTS ${RAVO_OUT_DIR}/SYSTEM${number}.FNT)
endforeach()

# The sample configuration, copied as it is.
add_custom_command(OUTPUT ${RAVO_OUT_DIR}/flexaris.cnf
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/data/flexaris.cnf ${RAVO_OUT_DIR}/flexaris.cnf
  DEPENDS ${CMAKE_SOURCE_DIR}/data/flexaris.cnf
  COMMENT "Copying flexaris.cnf")
list(APPEND RAVO_DATA_OUTPUTS ${RAVO_OUT_DIR}/flexaris.cnf)

add_custom_target(ravo_data ALL DEPENDS ${RAVO_DATA_OUTPUTS})
add_dependencies(ravo ravo_data)
