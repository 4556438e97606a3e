#pragma once
// For tests that start the program's window in-process: the window library
// unloads the GL driver when it ends; what the driver keeps for the process
// would then be reported from a module without a name, which the leak
// suppressions cannot match. This marks the loaded driver modules (the DRI
// driver, Mesa's GLX and gallium libraries) to stay until the process ends.
#include <dlfcn.h>
#include <link.h>

#include <string>

inline void KeepGlDriverLoaded() {
  dl_iterate_phdr(
      [](struct dl_phdr_info* info, size_t, void*) {
        const std::string name = info->dlpi_name ? info->dlpi_name : "";
        if (name.find("/dri/") != std::string::npos || name.find("libGLX_mesa") != std::string::npos ||
            name.find("libgallium") != std::string::npos) {
          dlopen(name.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
        }
        return 0;
      },
      nullptr);
}
