// Whether this build runs under the address sanitizer (make test-asan), for
// the tests that cannot: ZAVI_ADDRESS_SANITIZER is defined then.
#pragma once

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZAVI_ADDRESS_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define ZAVI_ADDRESS_SANITIZER 1
#endif
