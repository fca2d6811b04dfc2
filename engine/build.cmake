# The paper textures beside the programs: four tiles for the reader and four
# whole sheets for the stub reader, made by our own generator at build time.
add_executable(MakeTextures ${CMAKE_SOURCE_DIR}/engine/tools/MakeTextures_main.cpp)
target_link_libraries(MakeTextures PRIVATE Qt6::Core Qt6::Gui)
set_target_properties(MakeTextures PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)
set(QUIRELLE_TEXTURES "")
foreach(n 1 2 3 4)
  list(APPEND QUIRELLE_TEXTURES ${QUIRELLE_BIN_DIR}/Tile${n}.jpg ${QUIRELLE_BIN_DIR}/Paper${n}.jpg)
endforeach()
add_custom_command(
  OUTPUT ${QUIRELLE_TEXTURES}
  COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen $<TARGET_FILE:MakeTextures> ${QUIRELLE_BIN_DIR}
  DEPENDS MakeTextures
  COMMENT "Making the paper textures"
  VERBATIM)
add_custom_target(quirelle_textures ALL DEPENDS ${QUIRELLE_TEXTURES})
add_dependencies(quirelle_programs quirelle_textures)
