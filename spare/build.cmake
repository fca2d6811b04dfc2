# The sound player reaches the desktop's sound outputs through Qt Multimedia
# when the build finds it; without it, it reports that no sound device is present.
find_package(Qt6 QUIET COMPONENTS Multimedia)
if(TARGET Qt6::Multimedia AND TARGET q_spare)
  target_link_libraries(q_spare PRIVATE Qt6::Multimedia)
  target_compile_definitions(q_spare PRIVATE QUIRELLE_HAVE_MULTIMEDIA)
endif()
