# The book compiler, built into the program folder beside the text library.
add_executable(Pressling ${CMAKE_SOURCE_DIR}/compiler/Pressling_main.cpp)
target_link_libraries(Pressling PRIVATE q_compiler q_platform_widgets)
set_target_properties(Pressling PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${QUIRELLE_BIN_DIR})
add_dependencies(quirelle_programs Pressling)
