# The Python module `ravo`: one file, ravo.cpython-*.so, beside the program
# in the build folder. Built for /usr/bin/python3 unless Python_EXECUTABLE
# names another interpreter, so a pyenv shim first on PATH does not decide;
# where pybind11 or the Python headers are missing it is left out.
if(NOT DEFINED Python_EXECUTABLE AND EXISTS /usr/bin/python3)
  set(Python_EXECUTABLE /usr/bin/python3 CACHE FILEPATH "The Python interpreter the module is built for")
endif()
find_package(Python 3 COMPONENTS Interpreter Development.Module QUIET)
if(Python_FOUND)
  set(PYBIND11_FINDPYTHON ON)
  find_package(pybind11 CONFIG QUIET)
endif()
if(Python_FOUND AND pybind11_FOUND)
  set(RAVO_PYTHON_FOUND ON)
else()
  set(RAVO_PYTHON_FOUND OFF)
endif()
option(RAVO_PYTHON "Build the Python module (pybind11 and the Python headers)" ${RAVO_PYTHON_FOUND})

if(RAVO_PYTHON)
  if(NOT RAVO_PYTHON_FOUND)
    message(FATAL_ERROR "RAVO_PYTHON needs pybind11 and the headers of Python 3 (pybind11-dev, python3-dev)")
  endif()
  pybind11_add_module(ravo_python MODULE python/ravo_module.cpp)
  # The module holds the library's objects itself and exports only its
  # entry point.
  target_link_libraries(ravo_python PRIVATE ravo_api)
  target_link_options(ravo_python PRIVATE -Wl,--exclude-libs,ALL)
  set_target_properties(ravo_python PROPERTIES
    OUTPUT_NAME ravo
    LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
  set(RAVO_PYTHON_DIR lib/python${Python_VERSION_MAJOR}.${Python_VERSION_MINOR}/dist-packages)
  install(TARGETS ravo_python LIBRARY DESTINATION ${RAVO_PYTHON_DIR})
  install(FILES python/ravo.pyi DESTINATION ${RAVO_PYTHON_DIR})
  message(STATUS "Python module for ${Python_EXECUTABLE} (${Python_VERSION})")
else()
  message(STATUS "Python module not built")
endif()
