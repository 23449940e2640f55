// A program that does nothing. Started with LD_PRELOAD naming the shared objects of another process, its
// start-up is the cost of loading that set alone; with --count it prints how many shared objects it maps.
#include <ctype.h>
#include <stdio.h>
#include <string.h>

static int isSharedObject(const char* path)
{
    const char* name = strrchr(path, '/');
    const char* suffix = strstr(name ? name : path, ".so");
    return suffix && (suffix[3] == '\0' || (suffix[3] == '.' && isdigit((unsigned char)suffix[4])));
}

int main(int argc, char** argv)
{
    if (argc < 2 || strcmp(argv[1], "--count") != 0)
        return 0;
    FILE* maps = fopen("/proc/self/maps", "r");
    if (!maps)
        return 1;
    static char seen[1024][512];
    int count = 0;
    char line[4096];
    while (fgets(line, sizeof line, maps)) {
        char* path = strchr(line, '/');
        if (!path)
            continue;
        path[strcspn(path, "\n")] = '\0';
        if (!isSharedObject(path))
            continue;
        int known = 0;
        for (int i = 0; i < count && !known; ++i)
            known = strcmp(seen[i], path) == 0;
        if (!known && count < 1024)
            snprintf(seen[count++], sizeof seen[0], "%s", path);
    }
    fclose(maps);
    printf("%d\n", count);
    return 0;
}
