# Fails when a test source uses an assertion or wait macro of Qt's test
# framework (QCOMPARE, QVERIFY, QTRY_..., QFAIL, ...). The suite runs its
# tests with GoogleTest only: inside a GoogleTest test such a macro reports
# its failure to a Qt test run that never happens and returns, so the test
# passes. Functions of QTest (keyPress, qWait, qWaitFor) are not macros and
# are welcome.
# Run as: cmake -DROOT=<source folder> -P CheckTestMacros.cmake
cmake_policy(VERSION 3.25)
if(NOT ROOT)
  message(FATAL_ERROR "ROOT is not set")
endif()
set(macro_pattern "(^|[^A-Za-z0-9_])(QCOMPARE|QVERIFY[A-Z0-9_]*|QTRY_[A-Z_]+|QFAIL|QSKIP|QEXPECT_FAIL|QFETCH|QTEST|QWARN|QBENCHMARK[A-Z_]*|QFINDTESTDATA)[ \t]*\\(")
file(GLOB_RECURSE sources ${ROOT}/tests/*.h ${ROOT}/tests/*.cpp)
set(failures 0)
foreach(source IN LISTS sources)
  file(STRINGS ${source} lines REGEX "${macro_pattern}")
  foreach(line IN LISTS lines)
    file(RELATIVE_PATH rel ${ROOT} ${source})
    string(STRIP "${line}" line)
    message("${rel}: a Qt test macro in a GoogleTest test: ${line}")
    math(EXPR failures "${failures} + 1")
  endforeach()
endforeach()
if(failures GREATER 0)
  message(FATAL_ERROR "${failures} Qt test macro(s): wait and assert with GoogleTest")
endif()
message("No test uses a Qt test macro")
