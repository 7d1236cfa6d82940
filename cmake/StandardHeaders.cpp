// Owner of the static libraries' shared precompiled header of standard library headers; holds no code.
