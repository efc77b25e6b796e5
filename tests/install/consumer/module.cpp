// A module that only carries resources.
extern "C" int ModuleVersion() { return 1; }
