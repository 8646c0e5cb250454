// Linked with one whole library of the game and the layers below it: it links only when no
// file of that library calls into a layer above.
int main() { return 0; }
