# The folder converter, built into the program folder beside the text library.
add_executable(Recaster ${CMAKE_SOURCE_DIR}/converter/Recaster_main.cpp)
target_link_libraries(Recaster PRIVATE q_converter q_platform_widgets)
set_target_properties(Recaster PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${QUIRELLE_BIN_DIR})
add_dependencies(quirelle_programs Recaster)
