# The job machinery binds the stub plug-in and its builds without an export.
ondavis_test_dependencies(OndavisRecord_test_job_machinery OndavisDriver_Stub OndavisDriver_StubNoToken
                 OndavisDriver_StubNoCheck)
