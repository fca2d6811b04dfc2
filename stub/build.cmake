# The stub reader program, built into the program folder: the e-book builder
# copies it and appends a book.
add_executable(Quirelle_Stub ${CMAKE_SOURCE_DIR}/stub/Quirelle_Stub_main.cpp)
target_link_libraries(Quirelle_Stub PRIVATE q_stub q_platform_widgets)
set_target_properties(Quirelle_Stub PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${QUIRELLE_BIN_DIR})
add_dependencies(quirelle_programs Quirelle_Stub)
