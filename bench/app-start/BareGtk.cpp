// The floor of the start benchmark: a bare GTK program with one 627 x 335 drawing area that
// paints a picture of the sample's kind and writes "painted" after its first paint.
#include <gtk/gtk.h>

#include <glib-unix.h>

#include <csignal>
#include <cstdio>

// Runs as a child of the start benchmark, which reads its standard output through a pipe and then
// sends SIGTERM. The draw handler reports only the first paint, and the main loop keeps running
// until the signal or the window's destruction ends it.
int main(int argc, char** argv)
{
    gtk_init(&argc, &argv);
    GtkWidget* pWindow = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(pWindow), "Bare GTK");
    gtk_window_set_resizable(GTK_WINDOW(pWindow), FALSE);
    GtkWidget* pArea = gtk_drawing_area_new();
    gtk_widget_set_size_request(pArea, 627, 335);
    gtk_container_add(GTK_CONTAINER(pWindow), pArea);
    static bool s_bPainted = false;
    g_signal_connect(pArea, "draw",
                     G_CALLBACK(+[](GtkWidget*, cairo_t* pCairo, gpointer) -> gboolean
                                {
                                    cairo_set_source_rgb(pCairo, 1, 0, 0);
                                    cairo_rectangle(pCairo, 0, 0, 313, 335);
                                    cairo_fill(pCairo);
                                    cairo_set_source_rgb(pCairo, 0, 0, 1);
                                    // Starts where the red half ends: 313 + 314 = 627, so the two
                                    // halves cover the full width without a gap.
                                    cairo_rectangle(pCairo, 313, 0, 314, 335);
                                    cairo_fill(pCairo);
                                    if (!s_bPainted)
                                    {
                                        s_bPainted = true;
                                        std::puts("painted");
                                        // Standard output to a pipe is fully buffered; without the
                                        // flush the line would stay in this process and the reader
                                        // would wait in vain.
                                        std::fflush(stdout);
                                    }
                                    // TRUE ends the handling of "draw" here, so no later handler
                                    // paints over the picture.
                                    return TRUE;
                                }),
                     nullptr);
    g_signal_connect(pWindow, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
    // GLib calls this from the main loop, not from the signal handler itself, so it may use GTK.
    g_unix_signal_add(
        SIGTERM,
        [](gpointer) -> gboolean
        {
            gtk_main_quit();
            return G_SOURCE_REMOVE;
        },
        nullptr);
    gtk_widget_show_all(pWindow);
    gtk_main();
    return 0;
}
