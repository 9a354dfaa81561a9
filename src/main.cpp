#include <kavul/app_entry.h>

extern "C" __attribute__((visibility("default"))) int kavul_app_main(KavulAppContext *context)
{
    (void)context;
    return 0;
}
