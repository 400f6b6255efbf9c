# The boot sector: the firmware loads it at 0000:7C00 with the boot drive in
# DL. It reads the rest of the loader (sectors 1 to __loader_sectors - 1) to
# 0000:7E00 through the BIOS's extended disk read and jumps to it, DL intact.
        .code16
        .section .boot, "ax"
        .globl  boot_start
boot_start:
        cli
        xorw    %ax, %ax
        movw    %ax, %ds
        movw    %ax, %es
        movw    %ax, %ss
        movw    $0x7C00, %sp
        ljmp    $0, $1f                 # CS:IP as 0000:7Cxx, whatever the firmware used
1:      sti
        cld
        pushw   %dx
        movw    $disk_address_packet, %si
        movb    $0x42, %ah
        int     $0x13
        popw    %dx
        jc      read_failed
        ljmp    $0, $loader_start

# Says so on the debug console and powers off (QEMU, then Bochs).
read_failed:
        movw    $read_failed_text, %si
        movw    $0xE9, %dx
2:      lodsb
        testb   %al, %al
        jz      3f
        outb    %al, %dx
        jmp     2b
3:      movb    $0x7F, %al
        outb    %al, $0xF4
        movw    $0x8900, %dx
        movw    $shutdown_text, %si
4:      lodsb
        outb    %al, %dx
        testb   %al, %al
        jnz     4b
5:      hlt
        jmp     5b

read_failed_text:
        .byte   0x1B
        .ascii  "error boot sector: disk read failed\n"
        .byte   0x1B, 0
shutdown_text:
        .asciz  "Shutdown"

disk_address_packet:
        .byte   0x10, 0
        .word   __loader_sectors - 1    # sectors
        .word   0x7E00, 0               # offset, segment
        .long   1, 0                    # first sector

        .org    510
        .word   0xAA55

        .section .note.GNU-stack, "", @progbits
