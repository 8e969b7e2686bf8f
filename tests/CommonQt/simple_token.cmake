# The trace ring tests hold a ring's lock from a stopped process of their own.
ondavis_test_dependencies(CommonQt_test_simple_token OndavisRingHolder)
