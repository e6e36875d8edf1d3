# zandrel-open: the opener the tool server runs to launch applications, files and URLs. Built beside
# zandrel-desk, which finds it in its own folder.
pkg_check_modules(LAUNCHER_GLIB REQUIRED IMPORTED_TARGET glib-2.0)

# The desktop-entry reader and index are shared with the backend's owner names and app list; the
# opener links them with GLib alone, so it starts fast.
add_library(zandrel_open_logic STATIC launcher/exec_line.cc launcher/spawn.cc)
target_include_directories(zandrel_open_logic PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(zandrel_open_logic PUBLIC zandrel_linux_entries PkgConfig::LAUNCHER_GLIB)

add_executable(zandrel-open launcher/main.cc)
target_link_libraries(zandrel-open PRIVATE zandrel_open_logic)
add_dependencies(zandrel-desk zandrel-open)

add_executable(launcher_tests launcher/exec_line_test.cc)
target_link_libraries(launcher_tests PRIVATE zandrel_open_logic GTest::gtest_main)
add_test(NAME launcher_unit COMMAND launcher_tests)
set_tests_properties(launcher_unit PROPERTIES TIMEOUT 300)
