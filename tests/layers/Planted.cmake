# What the planted tests of the source checks share: a scratch tree that
# holds the list of the suite's folders, and a run of one check over it.
# SOURCE is the source folder.

# A new scratch tree at root with the folders' list and nothing else.
function(make_tree root)
  file(REMOVE_RECURSE ${root})
  file(MAKE_DIRECTORY ${root}/cmake)
  file(COPY ${SOURCE}/cmake/layers.txt DESTINATION ${root}/cmake)
endfunction()

# Runs cmake/<script> over root, with the further -D arguments of ARGN; its
# result and the lines it wrote (a ";" in them as "<semicolon>") come back.
function(run_check_script script root result lines)
  execute_process(COMMAND ${CMAKE_COMMAND} -DROOT=${root} ${ARGN} -P ${SOURCE}/cmake/${script}
                  RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE out)
  string(REPLACE ";" "<semicolon>" out "${out}")
  string(REPLACE "\n" ";" out "${out}")
  set(${result} ${code} PARENT_SCOPE)
  set(${lines} "${out}" PARENT_SCOPE)
endfunction()
