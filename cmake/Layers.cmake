# Reads cmake/layers.txt below root: QUIRELLE_FOLDERS lists the folders lowest
# first, QUIRELLE_BELOW_<folder> the folders each may include and link.
macro(quirelle_read_layers root)
  file(STRINGS ${root}/cmake/layers.txt _layer_lines REGEX "^[a-z]+:")
  set(QUIRELLE_FOLDERS "")
  foreach(_line IN LISTS _layer_lines)
    string(REGEX MATCH "^([a-z]+):(.*)$" _ "${_line}")
    set(_folder ${CMAKE_MATCH_1})
    string(STRIP "${CMAKE_MATCH_2}" _below)
    string(REPLACE " " ";" _below "${_below}")
    set(QUIRELLE_BELOW_${_folder} ${_below})
    list(APPEND QUIRELLE_FOLDERS ${_folder})
  endforeach()
endmacro()
