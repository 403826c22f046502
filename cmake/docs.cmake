# The reference manual (`cmake --build build --target docs`): HTML from the public headers,
# built with everything, installed under share/doc/launchwick/html. Doxygen's warnings
# (an undocumented export, a broken reference) fail the build.
find_package(Doxygen REQUIRED)
set(LW_DOCS_DIR ${CMAKE_BINARY_DIR}/docs)
set(LW_DOCS_HEADERS)
foreach(h IN LISTS LW_PUBLIC_HEADERS)
  list(APPEND LW_DOCS_HEADERS ${PROJECT_SOURCE_DIR}/${h})
endforeach()
list(JOIN LW_DOCS_HEADERS " " LW_DOCS_INPUT)
configure_file(${PROJECT_SOURCE_DIR}/cmake/Doxyfile.in ${CMAKE_BINARY_DIR}/Doxyfile @ONLY)
add_custom_command(OUTPUT ${LW_DOCS_DIR}/html/index.html
                   COMMAND ${CMAKE_COMMAND} -E remove_directory ${LW_DOCS_DIR}/html
                   COMMAND ${CMAKE_COMMAND} -E make_directory ${LW_DOCS_DIR}
                   COMMAND ${DOXYGEN_EXECUTABLE} ${CMAKE_BINARY_DIR}/Doxyfile
                   DEPENDS ${LW_DOCS_HEADERS} ${PROJECT_SOURCE_DIR}/cmake/Doxyfile.in
                   WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
                   VERBATIM)
add_custom_target(docs ALL DEPENDS ${LW_DOCS_DIR}/html/index.html)
install(DIRECTORY ${LW_DOCS_DIR}/html/ DESTINATION share/doc/launchwick/html)
