# The build for 64-bit ARM Linux with Debian's cross compiler
# (g++-aarch64-linux-gnu); programs built for the target, the unit tests
# among them, run under qemu-user. KIVO_AARCH64_SYSROOT names the directory
# where tools/aarch64_sysroot.sh unpacked the target's libraries.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64 -L /usr/aarch64-linux-gnu)

if(NOT KIVO_AARCH64_SYSROOT)
  set(KIVO_AARCH64_SYSROOT $ENV{KIVO_AARCH64_SYSROOT})
endif()
if(NOT IS_DIRECTORY "${KIVO_AARCH64_SYSROOT}/usr/lib/aarch64-linux-gnu")
  message(FATAL_ERROR "KIVO_AARCH64_SYSROOT (${KIVO_AARCH64_SYSROOT}) holds no target "
                      "libraries: run tools/aarch64_sysroot.sh")
endif()
# The checks that compile test programs see the same libraries.
set(ENV{KIVO_AARCH64_SYSROOT} ${KIVO_AARCH64_SYSROOT})

# Libraries, headers and packages from the target's directories only;
# programs (pkg-config, python, tmux) from the build machine.
set(CMAKE_FIND_ROOT_PATH ${KIVO_AARCH64_SYSROOT} /usr/aarch64-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(ENV{PKG_CONFIG_LIBDIR} ${KIVO_AARCH64_SYSROOT}/usr/lib/aarch64-linux-gnu/pkgconfig)
set(ENV{PKG_CONFIG_SYSROOT_DIR} ${KIVO_AARCH64_SYSROOT})
# pkg-config leaves out the standard /usr/include, which would be the build
# machine's: the target's headers come first.
set(CMAKE_CXX_FLAGS_INIT "-isystem ${KIVO_AARCH64_SYSROOT}/usr/include")
