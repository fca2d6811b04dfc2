# Fails when a source file of the programs (the folders of cmake/layers.txt;
# not the tests, not the benchmarks) removes a file or folder, or renames in a
# way that may replace a file, anywhere but in platform/Removal.cpp, the one
# module whose operations each say why the file may go. Each call is named by
# file and line. Taken for such a call: unlink, unlinkat, rmdir, remove,
# remove_all, rename, renameat, renameat2 called bare, through "::" or "std::"
# (never as a member: list.remove(x) and QString::remove are other things);
# std::filesystem:: or fs:: remove, remove_all and rename; QFile::remove,
# QFile::rename, QDir::remove, QDir::rmdir, QDir::rmpath, and those called on
# a QFile(...) or QDir(...) made in place; removeRecursively and moveToTrash
# anywhere. The text of comments ("//" to the end of the line, "/* */" within
# a line) and of string and character literals is not looked at.
# Run as: cmake -DROOT=<source folder> -P CheckRemovals.cmake
cmake_policy(VERSION 3.25)
if(NOT ROOT)
  message(FATAL_ERROR "ROOT is not set")
endif()
include(${CMAKE_CURRENT_LIST_DIR}/Layers.cmake)
quirelle_read_layers(${ROOT})

set(allowed platform/Removal.cpp)
set(call "[ \t]*\\(")
set(forms
  "(^|[^A-Za-z0-9_.>:])(::|std::)?(unlink|unlinkat|rmdir|remove|remove_all|rename|renameat|renameat2)${call}"
  "(^|[^A-Za-z0-9_])(std::)?(filesystem|fs)::(remove|remove_all|rename)${call}"
  "(^|[^A-Za-z0-9_])(QFile|QDir)::(remove|rename|rmdir|rmpath)${call}"
  "(^|[^A-Za-z0-9_])(QFile|QDir)[ \t]*(\\([^()]*(\\([^()]*\\)[^()]*)*\\))?[ \t]*\\.[ \t]*(remove|rename|rmdir|rmpath)${call}"
  "(^|[^A-Za-z0-9_])(removeRecursively|moveToTrash)${call}")
# A quick look for files worth reading line by line.
set(candidate "(unlink|rmdir|remove|rename|rmpath|Recursively|moveToTrash)")

set(failures 0)
foreach(folder IN LISTS QUIRELLE_FOLDERS)
  file(GLOB_RECURSE sources ${ROOT}/${folder}/*.h ${ROOT}/${folder}/*.cpp ${ROOT}/${folder}/*.c)
  foreach(source IN LISTS sources)
    file(RELATIVE_PATH rel ${ROOT} ${source})
    if(rel IN_LIST allowed)
      continue()
    endif()
    file(STRINGS ${source} hits REGEX "${candidate}")
    if(NOT hits)
      continue()
    endif()
    file(READ ${source} text)
    # One list element per line: the list's own separators and brackets are
    # kept apart from the text first.
    string(REPLACE "\\" "<backslash>" text "${text}")
    string(REPLACE "[" "<open>" text "${text}")
    string(REPLACE "]" "<close>" text "${text}")
    string(REPLACE ";" "<semicolon>" text "${text}")
    string(REPLACE "\n" ";" text "${text}")
    set(number 0)
    foreach(line IN LISTS text)
      math(EXPR number "${number} + 1")
      if(NOT line MATCHES "${candidate}")
        continue()
      endif()
      string(REGEX REPLACE "<backslash>(<backslash>|.)" "" code "${line}")
      string(REGEX REPLACE "\"[^\"]*\"" "\"\"" code "${code}")
      string(REGEX REPLACE "'[^']*'" "''" code "${code}")
      string(REGEX REPLACE "/\\*([^*]|\\*+[^*/])*\\*+/" " " code "${code}")
      string(REGEX REPLACE "//.*$" "" code "${code}")
      string(REPLACE "<semicolon>" ";" code "${code}")
      foreach(form IN LISTS forms)
        if(code MATCHES "${form}")
          string(REPLACE "<semicolon>" ";" shown "${line}")
          string(REPLACE "<backslash>" "\\" shown "${shown}")
          string(REPLACE "<open>" "[" shown "${shown}")
          string(REPLACE "<close>" "]" shown "${shown}")
          string(STRIP "${shown}" shown)
          message("${rel}:${number}: removes or renames outside platform/Removal.cpp: ${shown}")
          math(EXPR failures "${failures} + 1")
          break()
        endif()
      endforeach()
    endforeach()
  endforeach()
endforeach()
if(failures GREATER 0)
  message(FATAL_ERROR "${failures} removal(s) or rename(s) outside platform/Removal.cpp: call its operations, which say why the file may go")
endif()
message("Every removal and rename goes through platform/Removal.cpp")
