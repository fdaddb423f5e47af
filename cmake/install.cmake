# Installation: Brisolt.so with its public headers, a CMake package
# (find_package(Brisolt) -> Brisolt::Brisolt) and a pkg-config file, and the programs.
include(CMakePackageConfigHelpers)

set(BRISOLT_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/Brisolt)

install(TARGETS Brisolt EXPORT BrisoltTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(FILES
  ${PROJECT_SOURCE_DIR}/brisolt/include/brisolt/brisolt.h
  ${PROJECT_SOURCE_DIR}/brisolt/include/brisolt/export.h
  ${PROJECT_SOURCE_DIR}/brisolt/include/brisolt/physics.hpp
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/brisolt)
install(EXPORT BrisoltTargets NAMESPACE Brisolt:: DESTINATION ${BRISOLT_CMAKE_DIR})

configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/BrisoltConfig.cmake.in
  ${PROJECT_BINARY_DIR}/BrisoltConfig.cmake INSTALL_DESTINATION ${BRISOLT_CMAKE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/BrisoltConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/BrisoltConfig.cmake ${PROJECT_BINARY_DIR}/BrisoltConfigVersion.cmake
  DESTINATION ${BRISOLT_CMAKE_DIR})

configure_file(${CMAKE_CURRENT_LIST_DIR}/brisolt.pc.in ${PROJECT_BINARY_DIR}/brisolt.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/brisolt.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

install(TARGETS galevox RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(TARGET galevox_gui_x64)
  install(TARGETS galevox_gui_x64 RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

# The Python package, in the interpreter's site-packages folder under the prefix.
if(TARGET galevox_python)
  get_target_property(galevox_python_package galevox_python LIBRARY_OUTPUT_DIRECTORY)
  install(TARGETS galevox_python LIBRARY DESTINATION ${GALEVOX_PYTHON_INSTALL_DIR}/galevox)
  install(DIRECTORY ${galevox_python_package}/ DESTINATION ${GALEVOX_PYTHON_INSTALL_DIR}/galevox
          FILES_MATCHING PATTERN "*.py")
endif()
