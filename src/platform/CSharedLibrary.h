#pragma once

// A calls table lists its calls once, as an X macro of their names
// (`#define MY_CALLS(X) X(first_call) X(second_call)`), and declares them
// with VELMORA_CALL_TABLE(MY_CALLS): a member a call, named as the call
// and typed by the library's own declaration, and the Resolve() that
// CSharedLibrary::Load calls to find them.
// NOLINTNEXTLINE(bugprone-macro-parentheses): `name` is the member's name
#define VELMORA_CALL_MEMBER(name) decltype(&::name) name = nullptr;
#define VELMORA_CALL_RESOLVE(name) found = found && library.Resolve(#name, name);
#define VELMORA_CALL_TABLE(CALLS)                                                                                      \
    CALLS(VELMORA_CALL_MEMBER)                                                                                         \
    bool Resolve(const CSharedLibrary& library)                                                                        \
    {                                                                                                                  \
        bool found = true;                                                                                             \
        CALLS(VELMORA_CALL_RESOLVE)                                                                                    \
        return found;                                                                                                  \
    }

// A system library opened when first needed (dlopen) rather than when the
// program starts: a run that never reads such a file never maps it nor the
// libraries it brings. Opened once by its stable file name ("libtiff.so.6");
// never closed, as its calls may be in use on any thread until the process
// ends. Plain POSIX: the PDF layer uses it too.
class CSharedLibrary
{
public:
    // Opens the library; IsOpen() says whether that worked.
    explicit CSharedLibrary(const char* fileName);
    CSharedLibrary(const CSharedLibrary&) = delete;
    CSharedLibrary& operator=(const CSharedLibrary&) = delete;

    bool IsOpen() const { return m_handle != nullptr; }

    // Sets `call` to the library's function `name` (or one of a library it
    // brings), typed as the library's own declaration types it: false, and
    // `call` null, when the library is not open or has no such function.
    template <typename Call>
    bool Resolve(const char* name, Call& call) const
    {
        call = reinterpret_cast<Call>(Symbol(name));
        return call != nullptr;
    }

    // The calls table `Table` (default-constructible, with a member
    // `bool Resolve(const CSharedLibrary&)` that resolves each of them)
    // of the library `fileName`, loaded once, on the first call from any
    // thread, and kept for the run: null when the library cannot be opened
    // or lacks one of the calls.
    template <typename Table>
    static const Table* Load(const char* fileName)
    {
        static const Table* const loaded = [fileName] {
            static const CSharedLibrary library(fileName);
            static Table calls;
            return library.IsOpen() && calls.Resolve(library) ? &calls : nullptr;
        }();
        return loaded;
    }

private:
    void* Symbol(const char* name) const;

    void* m_handle;
};
