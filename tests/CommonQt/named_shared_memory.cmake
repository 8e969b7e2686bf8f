# The region tests hold a lock from a stopped process of their own.
ondavis_test_dependencies(CommonQt_test_named_shared_memory OndavisRingHolder)
