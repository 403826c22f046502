# launchwick SDK package configuration: the imported target launchwick::launchwick carries
# the include directory, the import library for the caller's linker and the DLL.
#   find_package(launchwick CONFIG REQUIRED)
#   target_link_libraries(app PRIVATE launchwick::launchwick)
# Deploy the DLL ($<TARGET_FILE:launchwick::launchwick>) beside the program and the
# catalog (${launchwick_CATALOG}) in ..\dat, next to the program's directory.
get_filename_component(_lw_prefix "${CMAKE_CURRENT_LIST_DIR}/../../.." ABSOLUTE)

if(NOT TARGET launchwick::launchwick)
  # Microsoft's linker and lld-link take launchwick.lib; GNU ld the MinGW import library.
  if(MSVC OR CMAKE_C_SIMULATE_ID STREQUAL "MSVC" OR CMAKE_CXX_SIMULATE_ID STREQUAL "MSVC"
     OR CMAKE_C_COMPILER_TARGET MATCHES "msvc" OR CMAKE_CXX_COMPILER_TARGET MATCHES "msvc")
    set(_lw_implib "${_lw_prefix}/lib/launchwick.lib")
  else()
    set(_lw_implib "${_lw_prefix}/lib/liblaunchwick.dll.a")
  endif()
  add_library(launchwick::launchwick SHARED IMPORTED)
  set_target_properties(launchwick::launchwick PROPERTIES
    IMPORTED_LOCATION "${_lw_prefix}/bin/launchwick.dll"
    IMPORTED_IMPLIB "${_lw_implib}"
    INTERFACE_INCLUDE_DIRECTORIES "${_lw_prefix}/include/launchwick")
  unset(_lw_implib)
endif()

set(launchwick_INCLUDE_DIR "${_lw_prefix}/include/launchwick")
set(launchwick_DATA_DIR "${_lw_prefix}/dat")
set(launchwick_CATALOG "${_lw_prefix}/dat/yosifs_msg.eng")
unset(_lw_prefix)
