# Fails when a test source uses Qt Test's checks (QVERIFY, QCOMPARE, the QTRY_ family).
# Inside a GoogleTest body they record their failure where GoogleTest never looks and
# return from the test, which then passes; wait with ASSERT_TRUE(QTest::qWaitFor(...)).
# Run: cmake -DTESTS_DIR=<tests folder> -P NoQtTestChecks.cmake
file(GLOB_RECURSE sources ${TESTS_DIR}/*.cpp ${TESTS_DIR}/*.h)
set(found "")
foreach(source ${sources})
    file(STRINGS ${source} lines REGEX "(QTRY_[A-Z_]+|QVERIFY[A-Z0-9_]*|QCOMPARE[A-Z_]*|QFAIL)[ \t]*\\(")
    foreach(line ${lines})
        string(APPEND found "${source}: ${line}\n")
    endforeach()
endforeach()
if(found)
    message(FATAL_ERROR "Qt Test checks in GoogleTest sources:\n${found}")
endif()
