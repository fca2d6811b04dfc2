# The text library, built as a shared library into the program folder, where
# the programs load it by name at run time.
add_library(Markstrip SHARED ${CMAKE_SOURCE_DIR}/formats/Markstrip/Markstrip.cpp
            ${CMAKE_SOURCE_DIR}/formats/Markstrip/Markstrip.h)
target_compile_definitions(Markstrip PRIVATE MARKSTRIP_BUILD)
target_include_directories(Markstrip PRIVATE ${CMAKE_SOURCE_DIR})
set_target_properties(Markstrip PROPERTIES
  CXX_VISIBILITY_PRESET hidden
  VISIBILITY_INLINES_HIDDEN ON
  LIBRARY_OUTPUT_DIRECTORY ${QUIRELLE_BIN_DIR})
add_dependencies(quirelle_programs Markstrip)
