// What the sanitizers of the media test program waive: reports from inside
// the decoding libraries, which are not built for them.

// OpenImageIO's PNG reader leaks its error text when libpng abandons a damaged
// file (the error unwinds past the text's owner); the allocation is
// std::string's own, so only such leaks are waived.
extern "C" __attribute__((visibility("default"))) const char *__lsan_default_suppressions() { return "leak:_M_assign\n"; }

// FFmpeg is not built for the thread checker: the atomic reference counts of
// its buffers are invisible to it, so frees after a hand-over between its
// threads look like races. OpenImageIO hands work to its own thread pool
// through queues this build cannot see into. Reports inside them are not ours.
extern "C" __attribute__((visibility("default"))) const char *__tsan_default_suppressions() {
    return "race:libavutil.so\nrace:libavcodec.so\nrace:libavformat.so\nrace:libswscale.so\n"
           "race:libOpenImageIO\ncalled_from_lib:libOpenImageIO_Util.so\ncalled_from_lib:libOpenImageIO.so\n";
}
