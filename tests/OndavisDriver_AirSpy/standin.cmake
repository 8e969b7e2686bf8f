# The libairspy stand-in itself, loaded by soname as the plug-in loads it.
ondavis_add_test(OndavisDriver_AirSpy_standin SOURCES ${CMAKE_CURRENT_LIST_DIR}/standin_libairspy.cpp
                 LIBS driver_common airspy_standin_headers ${CMAKE_DL_LIBS})
ondavis_test_dependencies(OndavisDriver_AirSpy_standin airspy_standin)
set_tests_properties(OndavisDriver_AirSpy_standin PROPERTIES ENVIRONMENT "LD_LIBRARY_PATH=${ONDAVIS_FIXTURE_DIR}")
