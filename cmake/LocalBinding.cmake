# cofferly_bind_locally(target): a shared object of ours (libcofferly, a
# module file) calls its own functions directly instead of through a lookup
# in every library of the process. Without it each of its own functions that
# it calls or puts in a vtable is looked up by name when it is loaded, which
# is most of the loader's work at start-up and when a module is opened.
# Nothing of ours replaces a function of another library's by name, and all
# our code is position independent (so that an executable's reference to a
# library's function is the library's own address).
function(cofferly_bind_locally target)
  target_link_options(${target} PRIVATE -Wl,-Bsymbolic-functions)
endfunction()
