// Linked into GUI test executables (target zelto_keeplibrariesloaded).
//
// Under AddressSanitizer: Mesa and libmpv load graphics drivers and unload
// them again; the leak checker then reports their remaining static
// allocations from an "<unknown module>", which no suppression can name.
// Keeping every library loaded leaves those allocations reachable and our own
// leaks visible. Other builds are unaffected.

#if defined(__SANITIZE_ADDRESS__)
extern "C" int dlclose(void*)
{
    return 0;
}
#endif
