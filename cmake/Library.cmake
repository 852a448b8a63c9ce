# The library: the floors up to api/ in one shared object, libravo.so,
# exporting only the interface of include/ravo/ravo.h, and the CMake package
# that finds it (find_package(ravo), target ravo::ravo).
# The version is the header's, so the two cannot disagree.
foreach(part MAJOR MINOR PATCH)
  file(STRINGS ${CMAKE_SOURCE_DIR}/include/ravo/ravo.h line REGEX "^#define RAVO_VERSION_${part} ")
  string(REGEX REPLACE "^#define RAVO_VERSION_${part} +([0-9]+).*" "\\1" RAVO_VERSION_${part} "${line}")
endforeach()
set(RAVO_VERSION ${RAVO_VERSION_MAJOR}.${RAVO_VERSION_MINOR}.${RAVO_VERSION_PATCH})
set(RAVO_LIBRARY_FLOORS platform values core db engine tui graphics interchange tools api)

add_library(ravo_library SHARED)
foreach(floor ${RAVO_LIBRARY_FLOORS})
  target_sources(ravo_library PRIVATE $<TARGET_OBJECTS:ravo_${floor}>)
endforeach()
target_link_libraries(ravo_library PRIVATE PNG::PNG)
target_include_directories(ravo_library PUBLIC
  $<BUILD_INTERFACE:${CMAKE_SOURCE_DIR}/include>
  $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
target_compile_features(ravo_library INTERFACE cxx_std_17)
set(RAVO_EXPORTS ${CMAKE_SOURCE_DIR}/cmake/ravo.map)
target_link_options(ravo_library PRIVATE -Wl,--no-undefined -Wl,--version-script=${RAVO_EXPORTS})
set_target_properties(ravo_library PROPERTIES
  OUTPUT_NAME ravo EXPORT_NAME ravo
  VERSION ${RAVO_VERSION} SOVERSION ${RAVO_VERSION_MAJOR}
  LINK_DEPENDS ${RAVO_EXPORTS})
add_library(ravo::ravo ALIAS ravo_library)

install(TARGETS ravo_library EXPORT ravoTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(DIRECTORY include/ravo DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})

include(CMakePackageConfigHelpers)
set(RAVO_PACKAGE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/ravo)
install(EXPORT ravoTargets NAMESPACE ravo:: DESTINATION ${RAVO_PACKAGE_DIR})
configure_package_config_file(cmake/ravoConfig.cmake.in ${CMAKE_BINARY_DIR}/ravoConfig.cmake
  INSTALL_DESTINATION ${RAVO_PACKAGE_DIR})
write_basic_package_version_file(${CMAKE_BINARY_DIR}/ravoConfigVersion.cmake
  VERSION ${RAVO_VERSION} COMPATIBILITY SameMinorVersion)
install(FILES ${CMAKE_BINARY_DIR}/ravoConfig.cmake ${CMAKE_BINARY_DIR}/ravoConfigVersion.cmake
  DESTINATION ${RAVO_PACKAGE_DIR})
