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
# through them: they make q_platform_widgets, with Qt Widgets, Qt
# PrintSupport and the X11 client library (xcb). The
# rest of platform, q_platform, needs only Qt Core and Gui, and the "layers"
# test fails when one of its files includes a window (see QUIRELLE_WINDOWLESS).
set(QUIRELLE_PLATFORM_WIDGETS BlockedCloseFilter DialogTwips ProgramLook QtInteraction Shell SurfacePrinter UnusableName)

# The folders that hold the book itself and need no window system: their
# libraries link Qt Core and Gui only (not q_platform_widgets), and the
# "layers" test fails when one of their sources, or of their tests, includes
# a window: a header of Qt Widgets or Qt PrintSupport, one of platform's
# windows' part, or a header of the suite that shows a window, i.e. one that
# includes any of these (directly or through the suite's headers) or is one
# of QUIRELLE_WINDOW_MODULES.
set(QUIRELLE_WINDOWLESS formats engine)
# The files of core and files (base names) that show, fill or draw windows,
# or print: they make the windows' part of their folder (q_core_widgets,
# q_files_widgets), with platform's windows' part. The rest of the folder,
# q_core and q_files, needs only Qt Core and Gui, and the "layers" test fails
# when one of its files includes a window (see QUIRELLE_WINDOWLESS); the
# headers of these count as windows even where they include none themselves.
set(QUIRELLE_WINDOW_MODULES
    HandBackActivation ModalStepAside PictureBox StatusLabel WrappingButton cSHAREDShowError cSharedGraphicsAPI cSharedHelp
    cSharedLang_controls cSharedLang_forms cSharedLang_templates cSharedProgress cSharedText_widgets fSHAREDErrorRpt fSHAREDStatus
    mSHAREDFillFonts mSHAREDStatus
    CommonDialogs RuntimePrinter SystemColours cSHAREDcDlg cSHAREDcDlg_more cSHAREDcDlgG cSHAREDcDlgG_print
    cSharedFileSel cSharedFileSelect cSharedFileSubs_bar cSharedFileSubs_shell ProgramWindows)
