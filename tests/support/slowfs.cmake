# slowfs, the slow FUSE mount beside this file: the tests of a folder on a share serve their
# folders through it, and bench_scan its slow mount's row. Included by the tests' support and by
# the benchmarks, whichever are built: the first defines the target, in bin/ with the other
# programs, where bench_scan looks for it beside itself. Built only where libfuse3 is found;
# without it the tests that need it say so and skip, and bench_scan skips that row.
include_guard(GLOBAL)
find_package(PkgConfig QUIET)
if(PKG_CONFIG_FOUND)
    pkg_check_modules(FUSE3 QUIET IMPORTED_TARGET fuse3)
endif()
if(FUSE3_FOUND)
    enable_language(C)
    add_executable(slowfs ${CMAKE_CURRENT_LIST_DIR}/slowfs.c)
    target_link_libraries(slowfs PRIVATE PkgConfig::FUSE3)
    set_target_properties(slowfs PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
endif()
