# The session's case of a folder where no copy can be written, where folder
# modes bind: started as root (a root CI) it runs without root's capabilities
# (isolate.sh --unprivileged), so it is tested there, not skipped.
ondavis_test_command(_command database_test_sql_session)
add_test(NAME database_test_sql_session_unprivileged
         COMMAND ${ONDAVIS_ISOLATE} --unprivileged ${_command}
                 --gtest_filter=SqlSessionOlderFile.WithoutACopyTheFileIsLeftAsItWas)
set_tests_properties(database_test_sql_session_unprivileged PROPERTIES TIMEOUT 120
                     ENVIRONMENT "ONDAVIS_TEST_MODES_BIND=1")
