# The one version of the library is project()'s. The public header os/core/lw_version.h
# states it for callers; configuring stops when the two differ, so neither can drift.
file(STRINGS ${PROJECT_SOURCE_DIR}/os/core/lw_version.h lw_version_lines
     REGEX "^#define LAUNCHWICK_VERSION_(MAJOR|MINOR|PATCH|STRING|NUMBER) ")
set(lw_header_version "")
foreach(part MAJOR MINOR PATCH STRING NUMBER)
  string(REGEX MATCH "LAUNCHWICK_VERSION_${part} \"?([0-9.]+)\"?" _ "${lw_version_lines}")
  set(lw_header_${part} "${CMAKE_MATCH_1}")
endforeach()
math(EXPR lw_expected_number
     "${PROJECT_VERSION_MAJOR} * 10000 + ${PROJECT_VERSION_MINOR} * 100 + ${PROJECT_VERSION_PATCH}")
if(NOT lw_header_MAJOR STREQUAL PROJECT_VERSION_MAJOR
   OR NOT lw_header_MINOR STREQUAL PROJECT_VERSION_MINOR
   OR NOT lw_header_PATCH STREQUAL PROJECT_VERSION_PATCH
   OR NOT lw_header_STRING STREQUAL PROJECT_VERSION
   OR NOT lw_header_NUMBER STREQUAL lw_expected_number)
  message(FATAL_ERROR "os/core/lw_version.h (${lw_header_STRING}, number ${lw_header_NUMBER}) "
                      "does not state project()'s version ${PROJECT_VERSION}")
endif()

# lw_version_resource(<target> <description>): a VERSIONINFO resource for the target's file,
# so installers can compare versions before they replace it.
function(lw_version_resource target description)
  get_target_property(type ${target} TYPE)
  set(LW_RC_DESCRIPTION "${description}")
  set(LW_RC_INTERNAL "${target}")
  if(type STREQUAL "SHARED_LIBRARY")
    set(LW_RC_FILETYPE VFT_DLL)
    set(LW_RC_ORIGINAL "${target}.dll")
  else()
    set(LW_RC_FILETYPE VFT_APP)
    set(LW_RC_ORIGINAL "${target}.exe")
  endif()
  set(rc ${CMAKE_BINARY_DIR}/version/${target}.rc)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/version.rc.in ${rc} @ONLY)
  target_sources(${target} PRIVATE ${rc})
endfunction()

lw_version_resource(launchwick "launchwick launch service and OS layer library")
lw_version_resource(lwctl "launchwick command-line tool")
if(TARGET oagentservice)
  lw_version_resource(oagentservice "launchwick agent service")
endif()
