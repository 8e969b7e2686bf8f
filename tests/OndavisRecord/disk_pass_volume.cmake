# The saver's clean-up and the checks of an uploaded record folder on a small
# real volume (a tmpfs of 8 MiB in a mount namespace of the test's own).
ondavis_add_test(OndavisRecord_disk_pass_volume SOURCES ${CMAKE_CURRENT_LIST_DIR}/disk_pass_volume.cpp
                 LIBS ondavis_record VOLUME 8m)
