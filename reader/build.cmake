# The reader program, built into the program folder beside its text library.
add_executable(Quirelle ${CMAKE_SOURCE_DIR}/reader/Quirelle_main.cpp)
target_link_libraries(Quirelle PRIVATE q_reader q_platform_widgets)
set_target_properties(Quirelle PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${QUIRELLE_BIN_DIR})
add_dependencies(quirelle_programs Quirelle)

# The help pages lie beside the program.
add_custom_command(OUTPUT ${QUIRELLE_BIN_DIR}/Help/Index.htm
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${CMAKE_SOURCE_DIR}/reader/Help/Index.htm ${QUIRELLE_BIN_DIR}/Help/Index.htm
  DEPENDS ${CMAKE_SOURCE_DIR}/reader/Help/Index.htm)
add_custom_target(QuirelleHelp DEPENDS ${QUIRELLE_BIN_DIR}/Help/Index.htm)
add_dependencies(quirelle_programs QuirelleHelp)
# Building the reader alone also builds what it loads at run time: the text
# library, the paper textures and the help pages.
add_dependencies(Quirelle QuirelleHelp Markstrip quirelle_textures)
