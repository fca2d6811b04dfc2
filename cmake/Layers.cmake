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

# The files of platform (base names) that show windows or talk to the user
# through them: they make q_platform_widgets, with Qt Widgets and Qt
# PrintSupport. The
# rest of platform, q_platform, needs only Qt Core and Gui, and the "layers"
# test fails when one of its files includes one of these.
set(QUIRELLE_PLATFORM_WIDGETS DialogTwips Interaction ProgramLook Shell SurfacePrinter UnusableName)
