// libcofferly is made of the layers' object files; this file only gives the
// shared object a translation unit of its own.
namespace cofferly {
const char* libraryVersion() {
    return "4.0.0";
}
} // namespace cofferly
