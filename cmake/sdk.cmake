# The SDK that `cmake --install` lays out, and CPack zips:
#   bin/      launchwick.dll (stripped), lwctl.exe; bin/.debug/ the DLL's debug information
#   lib/      liblaunchwick.dll.a (MinGW), launchwick.lib (Microsoft's linker, lld-link),
#             launchwick.def (decorated, for lib /def: or dlltool -k)
#   include/launchwick/   the public headers, under the paths they include each other by
#   dat/      the status codes' catalog, found by the DLL in ..\dat
#   lib/cmake/launchwick/ the package configuration (target launchwick::launchwick)
if(CMAKE_INSTALL_PREFIX_INITIALIZED_TO_DEFAULT)
  set(CMAKE_INSTALL_PREFIX ${CMAKE_BINARY_DIR}/install CACHE PATH "Where the SDK is laid out" FORCE)
endif()

find_program(LW_OBJCOPY i686-w64-mingw32-objcopy REQUIRED)
find_program(LW_LLVM_DLLTOOL NAMES llvm-dlltool llvm-dlltool-14 REQUIRED)

set(LW_SDK_STAGE ${CMAKE_BINARY_DIR}/sdk)
set(LW_SDK_DEF ${LW_SDK_STAGE}/lib/launchwick.def)
set(LW_SDK_MSVC_LIB ${LW_SDK_STAGE}/lib/launchwick.lib)
set(LW_SDK_DLL ${LW_SDK_STAGE}/bin/launchwick.dll)
set(LW_SDK_DLL_DEBUG ${LW_SDK_STAGE}/bin/.debug/launchwick.dll.debug)
set(LW_SDK_LWCTL ${LW_SDK_STAGE}/bin/lwctl.exe)
file(MAKE_DIRECTORY ${LW_SDK_STAGE}/bin/.debug ${LW_SDK_STAGE}/lib)

add_custom_command(OUTPUT ${LW_SDK_DEF}
                   COMMAND ${PROJECT_SOURCE_DIR}/cmake/decorate_def.sh
                           ${PROJECT_SOURCE_DIR}/launchwick.def ${LW_SDK_DEF}
                   DEPENDS ${PROJECT_SOURCE_DIR}/launchwick.def ${PROJECT_SOURCE_DIR}/cmake/decorate_def.sh
                   VERBATIM)
# llvm-dlltool writes short import members; lld-link and Microsoft's linker make the thunks
# themselves, so the library links with /safeseh on. GNU dlltool's members carry thunk code
# without the @feat.00 SafeSEH mark, which lld-link refuses unless given /safeseh:no.
add_custom_command(OUTPUT ${LW_SDK_MSVC_LIB}
                   COMMAND ${LW_LLVM_DLLTOOL} -m i386 -k -d ${LW_SDK_DEF} -l ${LW_SDK_MSVC_LIB}
                   DEPENDS ${LW_SDK_DEF}
                   VERBATIM)
# The shipped DLL without its debug sections; they go to a file of their own that gdb and
# winedbg find through the debug link (bin/.debug/<name>), so crash reports stay readable.
add_custom_command(OUTPUT ${LW_SDK_DLL} ${LW_SDK_DLL_DEBUG}
                   COMMAND ${LW_OBJCOPY} --only-keep-debug $<TARGET_FILE:launchwick> ${LW_SDK_DLL_DEBUG}
                   COMMAND ${LW_OBJCOPY} --strip-all --add-gnu-debuglink=.debug/launchwick.dll.debug
                           $<TARGET_FILE:launchwick> ${LW_SDK_DLL}
                   WORKING_DIRECTORY ${LW_SDK_STAGE}/bin
                   DEPENDS launchwick
                   VERBATIM)
add_custom_command(OUTPUT ${LW_SDK_LWCTL}
                   COMMAND ${LW_OBJCOPY} --strip-all $<TARGET_FILE:lwctl> ${LW_SDK_LWCTL}
                   DEPENDS lwctl ${LW_SDK_DLL}
                   VERBATIM)
add_custom_target(lw_sdk ALL DEPENDS ${LW_SDK_DEF} ${LW_SDK_MSVC_LIB} ${LW_SDK_DLL} ${LW_SDK_LWCTL})

install(PROGRAMS ${LW_SDK_DLL} ${LW_SDK_LWCTL} DESTINATION bin)
install(FILES ${LW_SDK_DLL_DEBUG} DESTINATION bin/.debug)
install(FILES $<TARGET_LINKER_FILE:launchwick> ${LW_SDK_MSVC_LIB} ${LW_SDK_DEF} DESTINATION lib)
install(FILES ${PROJECT_SOURCE_DIR}/dat/yosifs_msg.eng DESTINATION dat)
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/CHANGELOG.md ${PROJECT_SOURCE_DIR}/LICENSE
        DESTINATION .)

# The public headers only, the ones callers in the build tree see too.
foreach(header IN LISTS LW_PUBLIC_HEADERS)
  get_filename_component(dir ${header} DIRECTORY)
  install(FILES ${PROJECT_SOURCE_DIR}/${header} DESTINATION include/launchwick/${dir})
endforeach()

include(CMakePackageConfigHelpers)
write_basic_package_version_file(${LW_SDK_STAGE}/launchwickConfigVersion.cmake
                                 VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_SOURCE_DIR}/cmake/launchwickConfig.cmake
              ${LW_SDK_STAGE}/launchwickConfigVersion.cmake
        DESTINATION lib/cmake/launchwick)

set(CPACK_PACKAGE_NAME launchwick)
set(CPACK_PACKAGE_VENDOR launchwick)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "launchwick SDK: launch service and OS layer DLL for 32-bit Windows")
set(CPACK_PACKAGE_FILE_NAME launchwick-${PROJECT_VERSION}-win32)
set(CPACK_GENERATOR ZIP)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
include(CPack)
