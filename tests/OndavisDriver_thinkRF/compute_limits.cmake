# The correction's test computes for about 40 s on an idle machine and takes
# several times that on a two-core machine shared with other work; its limit
# only catches a hang.
set_tests_properties(OndavisDriver_thinkRF_test_sdr_correction PROPERTIES TIMEOUT 1200)
