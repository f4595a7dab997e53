// A shared object that is no program module: it exports no module interface.
extern "C" __attribute__((visibility("default"))) int not_a_module_function() {
    return 42;
}
