# The handling and device threads in-process against the libairspy stand-in.
ondavis_add_test(OndavisDriver_AirSpy_threads SOURCES ${CMAKE_CURRENT_LIST_DIR}/airspy_threads.cpp
                 LIBS ondavis_airspy airspy_standin_headers Qt6::Test ${CMAKE_DL_LIBS} TIMEOUT 300)
ondavis_test_dependencies(OndavisDriver_AirSpy_threads airspy_standin)
set_tests_properties(OndavisDriver_AirSpy_threads PROPERTIES ENVIRONMENT "LD_LIBRARY_PATH=${ONDAVIS_FIXTURE_DIR}")
