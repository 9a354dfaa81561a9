// A shared library without the application entry.
extern "C" __attribute__((visibility("default"))) int kavul_test_not_an_entry()
{
    return 0;
}
