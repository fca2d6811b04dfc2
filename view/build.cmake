# Saves pictures of the page view on a real screen (run under xvfb-run).
add_executable(PageViewShots ${CMAKE_SOURCE_DIR}/view/tools/PageViewShots_main.cpp)
target_link_libraries(PageViewShots PRIVATE q_view q_platform_widgets)
set_target_properties(PageViewShots PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)
