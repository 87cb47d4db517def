#pragma once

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
    const char* FileName() const { return m_fileName; }

    // Sets `call` to the library's function `name` (or one of a library it
    // brings), typed as the library's own declaration types it: false, and
    // `call` null, when the library is not open or has no such function.
    template <typename Call>
    bool Resolve(const char* name, Call& call) const
    {
        call = reinterpret_cast<Call>(Symbol(name));
        return call != nullptr;
    }

private:
    void* Symbol(const char* name) const;

    const char* m_fileName;
    void* m_handle;
};
