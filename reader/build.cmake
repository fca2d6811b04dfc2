# The reader program, built into the program folder beside its text library.
add_executable(Quirelle ${CMAKE_SOURCE_DIR}/reader/Quirelle_main.cpp)
target_link_libraries(Quirelle PRIVATE quirelle_all)
set_target_properties(Quirelle PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${QUIRELLE_BIN_DIR})
add_dependencies(quirelle_programs Quirelle)
