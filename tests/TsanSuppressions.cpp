// Linked into every test program of a thread-sanitizer build (SHELL_TSAN), and into the shell
// program, which the tests run and which embeds the local backend.
//
// cpp-httplib is Debian's shared library, built without the sanitizer. The first request
// initialises a function-local static in Server::parse_request_line (its set of method names);
// a request on another thread later skips the static's guard through its inline fast path, which
// the sanitizer cannot see in uninstrumented code, so that thread's reads of the set look
// unsynchronised. The suppression drops races where one access is the library's own (its calls
// of memcmp, memcpy and new); races between accesses of our code are still reported.
extern "C" const char* __tsan_default_suppressions() {
    return "race:libcpp-httplib.so\n";
}
