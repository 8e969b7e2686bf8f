# The real OndavisRecord program with the stub driver plug-in under
# libfaketime (its wall clock set through a file, the monotonic clock
# running on), recording into a small real volume (a tmpfs of 8 MiB in a
# mount namespace of the test's own).
ondavis_add_test(OndavisRecord_clock_step_volume_e2e SOURCES ${CMAKE_CURRENT_LIST_DIR}/clock_step_volume_e2e.cpp
                 LIBS ondavis_record VOLUME 8m TIMEOUT 600)
ondavis_test_dependencies(OndavisRecord_clock_step_volume_e2e OndavisRecord OndavisDriver_Stub)
ondavis_test_include_directories(OndavisRecord_clock_step_volume_e2e ${CMAKE_CURRENT_LIST_DIR}/../Common_Files)
