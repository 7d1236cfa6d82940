// Owner of the test executables' shared precompiled header; never run.
int main()
{
    return 0;
}
